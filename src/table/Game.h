#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AdSceneChange.h"
#include "app/Scenes.h"
#include "app/SharedEvents.h"
#include "engine/Component.h"
#include "net/NetService.h"
#include "net/SceneHandlers.h"
#include "table/IDiscardSounds.h"
#include "table/ITableLink.h"
#include "table/TableMessageQueue.h"
#include "table/TableSceneView.h"
#include "table/TableTurn.h"
#include "table/overlays/CardAnimate.h"
#include "table/overlays/ICardClickSound.h"
#include "table/overlays/ITableCommands.h"

namespace mj {

class AccEndDialog;
class DondenAni;
class DondenBtn;
class LastOpportunity;
class MagicBox;
class NetPump;
class Reciprocal;
class SceneObject;
class TableAudio;
class TableCommands;
class TableHud;
class TableLayout;
class TableMessages;
class TableTurnFlow;
class TingBox;

// The controller of the table scene: one hand between this player and an opponent. It pumps the
// link once per frame, queues the server's table messages and applies one per frame while it
// waits, steps the hand's state machine, routes touches and the overlays' buttons to the
// commands, and leaves the scene. The work itself is done by its collaborators: the turn flow,
// the message handling, the commands, the layout, the audio.
class Game : public Component,
             public ITableCommands,
             public IDiscardSounds,
             public ICardClickSound,
             private ITableLink {
 public:
  static constexpr std::int32_t GAME_NONE = TableTurn::GAME_NONE;
  static constexpr std::int32_t GAME_WAIT = TableTurn::GAME_WAIT;
  static constexpr std::int32_t GAME_CHANGE = TableTurn::GAME_CHANGE;
  static constexpr std::int32_t GAME_PICKSELECT = TableTurn::GAME_PICKSELECT;
  static constexpr std::int32_t GAME_OUTSELECT = TableTurn::GAME_OUTSELECT;
  static constexpr std::int32_t GAME_OPPORTUNITY = TableTurn::GAME_OPPORTUNITY;
  static constexpr std::int32_t GAME_DONDEN = TableTurn::GAME_DONDEN;
  static constexpr std::int32_t GAME_EXIT = TableTurn::GAME_EXIT;
  static constexpr std::int32_t GAME_COMMAND = TableTurn::GAME_COMMAND;
  static constexpr std::int32_t ANI_CARDDEAL = TableTurn::ANI_CARDDEAL;
  static constexpr std::int32_t ANI_CARDREOPEN = TableTurn::ANI_CARDREOPEN;
  static constexpr std::int32_t MENU_SELECT = TableTurn::MENU_SELECT;
  static constexpr std::int32_t GAME_WAIT_E_PICK = TableTurn::GAME_WAIT_E_PICK;
  static constexpr std::int32_t GAME_WAIT_E_ARRANGE = TableTurn::GAME_WAIT_E_ARRANGE;
  static constexpr std::int32_t GAME_OUT_SELECT = TableTurn::GAME_OUT_SELECT;
  static constexpr std::int32_t GAME_TING_SELECT = TableTurn::GAME_TING_SELECT;
  static constexpr std::int32_t GAME_TING_OUTCARD = TableTurn::GAME_TING_OUTCARD;
  static constexpr std::int32_t GAME_ALLCARD_OPEN = TableTurn::GAME_ALLCARD_OPEN;
  static constexpr std::int32_t GAME_SHOWENDTEXT = TableTurn::GAME_SHOWENDTEXT;
  static constexpr std::int32_t GAME_MAGIC0 = TableTurn::GAME_MAGIC0;
  static constexpr std::int32_t GAME_MAGIC1 = TableTurn::GAME_MAGIC1;
  static constexpr std::int32_t GAME_PONG_OUT_SELECT = TableTurn::GAME_PONG_OUT_SELECT;
  static constexpr std::int32_t GAME_END = TableTurn::GAME_END;

  // Operation 3 sub-code 5: this player leaves the table.
  static constexpr std::uint8_t kLeaveOperation = 3;
  static constexpr std::uint8_t kLeaveSubCode = 5;

  // The connection service (Global::PS in the app).
  explicit Game(NetService& ps);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Set in the scene, before it starts.
  SceneObject* gCardCollect = nullptr;
  TableLayout* m_Layout = nullptr;  // the cards under gCardCollect
  SceneObject* exitDialog = nullptr;
  SceneObject* conErrDialog = nullptr;
  ComDialog* cmdDialog = nullptr;
  Reciprocal* TimeBox = nullptr;
  SceneObject* m_Tingmark = nullptr;
  SceneObject* m_ETingmark = nullptr;
  TingBox* m_TingBox = nullptr;
  MagicBox* m_MagicBox = nullptr;
  LastOpportunity* m_LastOpportunity = nullptr;
  DondenBtn* m_DondenBtn = nullptr;
  DondenAni* m_DondenAni = nullptr;
  EndText* m_EndText = nullptr;
  AccEndDialog* m_AccEndDialog = nullptr;
  // The rolling message panel's Show; called on the thread that pumps (it queues for its own).
  std::function<void(std::string)> m_TextRollPanel;
  TableHud* m_Hud = nullptr;  // names, turn, wall, stake, last-discard mark
  IInterstitial* AdsInterstital = nullptr;

  // The hand.
  TableTurn m_Turn;
  TableMessageQueue RecvMJData;
  CardAnimate m_cardAni;
  bool m_ReadyOk = false;
  // Written by the event handler, which may run on the pump thread.
  std::atomic<bool> cantoOdds{false};
  std::atomic<bool> zuConnect{false};
  std::atomic<bool> zuConErr{false};

  void TimeCount(int sec) { view_.TimeCount(sec); }
  void gotoSceneFirstAD(Scenes scene);
  void exitBtn();
  void disOKBtn();
  // The event handler: on whichever thread pumps the link.
  void doEvent(std::uint8_t kind, const ParameterTable& table);
  // Applies one table message (main thread).
  void doRecv(std::uint8_t code, const ParameterTable& table);
  // One step of the state machine, then at most one queued message.
  void gameUpdate();
  void TouchSelect(int p);

  // ITableCommands
  void EatBtn() override;
  void PongBtn() override;
  void GangBtn() override;
  void TingBtn() override;
  void HuBtn() override;
  void cmdCloseBtn() override;
  void Eat1Btn() override;
  void Eat2Btn() override;
  void Eat3Btn() override;
  void Gang1Btn() override;
  void Gang2Btn() override;
  void Gang3Btn() override;
  void Gang4Btn() override;
  void sendDonden() override;
  void AccExitBtn() override;

  // The sounds the layout and the deal animation ask for.
  void SoundCardClick() override;
  void SoundCardOut() override;
  void PlayCardSound(std::uint8_t card) override;

  TableAudio* audio() const { return audio_.get(); }
  Scenes m_gotoScene() const { return sceneChange_.m_gotoScene; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  void Send(std::uint8_t code, const ParameterTable& parameters) override;
  void AddHandlers();
  void RemoveHandlers();
  void QueueStep();
  // Once the tally is up and the server has sent the wallet: what the hand moved in it.
  void ShowCoinsMoved();

  NetService& ps_;
  std::int64_t silverAtStart_ = 0;
  std::int64_t goldAtStart_ = 0;
  bool coinsShown_ = false;
  AdSceneChange sceneChange_;
  SharedEvents shared_;
  TableSceneView view_;
  std::unique_ptr<TableAudio> audio_;
  std::unique_ptr<TableMessages> messages_;
  std::unique_ptr<TableCommands> commands_;
  std::unique_ptr<TableTurnFlow> flow_;
  std::unique_ptr<NetPump> pump_;
  SceneHandlers handlers_;
};

}  // namespace mj
