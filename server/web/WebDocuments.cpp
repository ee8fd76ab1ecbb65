/*
 * Builds the JSON texts the web host serves and reads the ip:port form of an endpoint. Version,
 * Board and Rules each fill a JSON object and pass it through WithBom, so the mark is added in one
 * place. Nothing is kept between calls: Version asks for the live servers afresh each time, while
 * Rules depends on no settings at all.
 */
#include "server/web/WebDocuments.h"

#include <nlohmann/json.hpp>

namespace mj::server {
namespace {

// The mark goes in front of the finished text, since dump returns the JSON alone. With its default
// settings dump throws when a string is not valid UTF-8, so mes and boardMsg must be valid.
std::string WithBom(const nlohmann::json& document) {
  std::string out = WebDocuments::kBom;
  out += document.dump();
  return out;
}

}  // namespace

std::string WebDocuments::Version(const Settings& settings) {
  nlohmann::json endpoints = nlohmann::json::array();
  std::vector<Endpoint> live;
  if (settings.liveEndpoints) live = settings.liveEndpoints();
  // Keeps the order of the list, as the client goes by the last entry. The settings' own list
  // serves both when no function is set and when it returns nothing.
  for (const Endpoint& e : live.empty() ? settings.endpoints : live) {
    // Two pairs that each start with a string become a JSON object, and the port stays a number.
    endpoints.push_back({{"ip", e.ip}, {"port", e.port}});
  }
  return WithBom({{"ver", settings.ver},
                  {"stage", settings.stage},
                  {"mes", settings.mes},
                  {"ip_port", endpoints}});
}

// The last colon splits the text, and one to five characters must follow it. In host:8080 the
// colon is at 4 and the size is 9, so 4 + 6 passes; host:123456 has size 11 and is turned away.
// The part before the colon is taken as it stands.
std::optional<WebDocuments::Endpoint> WebDocuments::ParseEndpoint(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() ||
      colon + 6 < text.size()) {
    return std::nullopt;
  }
  // Five digits give 99999 at most, so the sum cannot overflow.
  std::int32_t port = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    port = port * 10 + (text[i] - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return Endpoint{text.substr(0, colon), port};
}

std::string WebDocuments::Board(const Settings& settings) {
  return WithBom({{"ver", settings.boardVer}, {"msg", settings.boardMsg}});
}

std::string WebDocuments::Rules() { return WithBom({{"msg", RuleText()}}); }

}  // namespace mj::server

namespace mj::server {

// Adjacent literals join into one string, so a line ends where a newline escape stands and a
// sentence may run over several pieces. The figures hang together: 136 tiles less two hands of 13
// and the 14 set aside leave 96 for the wall, so changing one means changing the others.
const char* WebDocuments::RuleText() {
  return "【基本規則】\n"
         "兩人對局，使用136張牌（34種牌各4張），每人手牌13張。\n"
         "\n"
         "【發牌】\n"
         "隨機決定莊家並擲兩顆骰子，每人發13張牌。王牌區14張：寶牌指示牌上5張、下5張，另有4張槓後補"
         "牌；"
         "開局翻開第一張上指示牌。其餘96張為牌山。\n"
         "\n"
         "【換牌】\n"
         "開局時每位玩家可選任意張數的牌換掉，換出的牌由牌山補上，換出的牌洗回牌山。限時20秒。\n"
         "\n"
         "【輪流】\n"
         "莊家先摸牌。摸牌後可以打牌、聽牌打牌、槓牌、胡牌，或要求換位。"
         "暗槓、以摸到的牌加槓、以手中的牌加槓都可以。只有門清（沒有吃、碰、明槓）才能聽牌。\n"
         "\n"
         "【吃、碰、槓、胡】\n"
         "對手打出的牌，可以吃（用手中兩張牌與打出的牌組成順子）、碰、明槓或胡。"
         "已聽牌的玩家只能胡牌或放棄。\n"
         "\n"
         "【聽牌】\n"
         "門清且差一張即可胡牌時可以聽牌。聽牌時翻開下一張上寶牌指示牌，並顯示所聽的牌。"
         "聽牌後摸到不能胡的牌一律打出。\n"
         "\n"
         "【槓】\n"
         "每次槓牌從王牌區補一張牌，並翻開下一張上寶牌指示牌（上指示牌最多五張）。搶對手的加槓胡牌"
         "為搶胡。\n"
         "\n"
         "【特殊玩法】\n"
         "魔法選牌：聽牌的玩家摸牌時有一定機率（預設10%"
         "），每局每人一次，可從牌山中仍有的牌種（最多九種）"
         "選一種作為摸到的牌。\n"
         "最後機會：牌山摸完時若有玩家聽牌，蓋上十張未見過的牌，玩家翻三張，第一張能胡的牌即自摸胡"
         "牌，並計海底撈月。\n"
         "換位：摸牌後在自己的回合，每局每人最多五次，可與對手交換位置：手牌、副露、捨牌與聽牌標記"
         "互換，"
         "要求者保留摸到的牌並由他打牌。\n"
         "\n"
         "【結束】\n"
         "有人胡牌，或牌山摸完且沒有最後機會的胡牌時為流局。胡牌者若已聽牌，另翻開下寶牌指示牌。\n"
         "\n"
         "【時間】\n"
         "每個選擇都有時間限制，另加5秒寬限；逾時由伺服器代為處理（打出摸到的牌、放棄吃碰、不換牌）"
         "。\n"
         "\n"
         "【輸贏】\n"
         "胡牌者贏得底注乘以所得獎勵等級的倍數（大滿貫桌以大注計，並以金幣支付）；輸家支付相同數目"
         "，最多付到零為止。\n"
         "\n"
         "【胡牌】\n"
         "四組面子加一對、七個不同的對子、國士無雙，或十三不搭。胡牌不需要番種；沒有其他番種時計推"
         "倒胡。\n"
         "\n"
         "【番種】\n"
         "推倒胡：沒有其他番種（寶牌除外）。\n"
         "立直：聽牌。\n"
         "雙立直：第一次打牌即聽牌，且之前無人吃碰（取代立直）。\n"
         "紅中、青發、白板：該三元牌的刻子或槓子。\n"
         "搶胡：胡對手加槓的牌。\n"
         "一發：聽牌後雙方各一巡內胡牌，且中間無人吃碰。\n"
         "槓上開花：以槓後補牌胡牌。\n"
         "全求：四組面子都是吃碰而來，並胡對手打出的牌。\n"
         "斷么九：沒有一、九及字牌。\n"
         "河底撈魚：胡最後一張打出的牌。\n"
         "海底撈月：以最後一張摸牌胡牌（最後機會的胡牌亦同）。\n"
         "一盃口：門清，兩組相同的順子。\n"
         "平胡：門清，四組順子，對子不是字牌，兩面聽。\n"
         "自摸：自己摸到胡牌。\n"
         "小三元：兩組三元牌刻子加三元牌對子。\n"
         "三連刻：同一花色數字相連的三組刻子。\n"
         "三同刻：三種花色同一數字的刻子。\n"
         "二盃口：門清，兩對相同的順子（取代一盃口）。\n"
         "三暗刻：三組暗刻或暗槓。\n"
         "三槓子：三組槓子。\n"
         "七對子：七個不同的對子。\n"
         "一氣通貫：同一花色的一二三、四五六、七八九。\n"
         "三色同順：三種花色相同的順子。\n"
         "混全帶么：每組面子與對子都有一、九或字牌；至少一組順子及一張字牌。\n"
         "對對胡：四組刻子或槓子。\n"
         "混一色：一種花色加字牌。\n"
         "混老頭：只有一、九及字牌（兩者都有）。\n"
         "純全帶么：每組面子與對子都有一或九；沒有字牌；至少一組順子。\n"
         "清一色：只有一種花色（取代混一色）。\n"
         "寶牌：每張指示牌的下一張牌（一至九循環；東南西北循環；中發白循環），手中每張計一番；"
         "已聽牌的胡牌者另計下指示牌。\n"
         "番數上限為13番；任何役滿即為13番。\n"
         "\n"
         "【役滿】\n"
         "大三元：三種三元牌的刻子。\n"
         "大四喜：四種風牌的刻子。\n"
         "小四喜：三種風牌刻子加風牌對子。\n"
         "四暗刻：四組暗刻或暗槓。\n"
         "字一色：只有字牌。\n"
         "四連刻：同一花色數字相連的四組刻子。\n"
         "紅孔雀：只有索子一、五、七、九及紅中。\n"
         "東北新幹線：同一花色一至九，門清，加東的面子與北的對子，或相反。\n"
         "雙龍搶珠：同一花色兩對相同的順子，加該花色五的對子。\n"
         "孔雀東南飛：東的刻子、南的刻子，其餘只有索子，且一索為面子或對子。\n"
         "萬綠一點紅：面子只有綠牌（二、三、四、六、八索及青發），加紅中對子。\n"
         "綠一色：只有綠牌。\n"
         "百萬石：只有萬子，數字合計100以上。\n"
         "大車輪：筒子二至八的七個對子。\n"
         "清老頭：只有一與九。\n"
         "九蓮寶燈：門清，同一花色一一一二三四五六七八九九九再加一張。\n"
         "國士無雙：十三么九。\n"
         "十三不搭：第一次摸牌且無人吃碰時，十四張牌中只有一個對子，其餘任兩張不成對，"
         "同花色數字相差都在兩以上。\n"
         "天胡：莊家第一次摸牌即胡牌。\n"
         "地胡：閒家第一次摸牌即胡牌，且之前無人吃碰。\n"
         "\n"
         "同類番種重疊時取大者；一手牌有多種看法時，取番數最多的看法。\n";
}

}  // namespace mj::server
