# What the build makes under ${MJ_SDL_ASSETS_DIR}/Sounds: every clip by its name below Sounds/
# (without ".wav") and what it is made of. Read by CMakeLists.txt for the list of outputs and by
# GenerateSounds.cmake for the work, so the two never disagree.

# Every clip: 16-bit mono WAV, which SDL_mixer reads without a codec.
set(MJ_SOUND_FORMAT -r 22050 -c 1 -b 16)

# Spoken: "name=text", the text read by espeak-ng's Mandarin voice. Card names are named after
# their card codes: characters 1..9, dots 11..19, bamboo 21..29, honours 31..37.
set(MJ_SOUND_VOICE cmn-latn-pinyin)  # the plain "cmn" voice reads tone digits as English numbers
set(MJ_SOUND_VOICE_ARGS -s 140 -p 45)
set(MJ_SOUND_SPOKEN "")
set(_mj_numerals 一 二 三 四 五 六 七 八 九)
foreach(_mj_suit IN ITEMS "0:萬" "10:筒" "20:條")
  string(REPLACE ":" ";" _mj_suit "${_mj_suit}")
  list(GET _mj_suit 0 _mj_base)
  list(GET _mj_suit 1 _mj_name)
  set(_mj_n 0)
  foreach(_mj_numeral IN LISTS _mj_numerals)
    math(EXPR _mj_n "${_mj_n} + 1")
    math(EXPR _mj_code "${_mj_base} + ${_mj_n}")
    list(APPEND MJ_SOUND_SPOKEN "card/c${_mj_code}=${_mj_numeral}${_mj_name}")
  endforeach()
endforeach()
list(APPEND MJ_SOUND_SPOKEN
  "card/c31=東" "card/c32=南" "card/c33=西" "card/c34=北"
  "card/c35=紅中" "card/c36=青發" "card/c37=白板")
# The calls a player makes: chow, pong, kong, ready, win.
list(APPEND MJ_SOUND_SPOKEN
  "call/chi=吃" "call/pong=碰" "call/gang=槓" "call/ting=聽" "call/hu=胡")

# Effects: "name=sox effects" on silence (sox -n <format> <file> <effects>).
set(MJ_SOUND_EFFECTS
  # a drawn card or a claim: a short high tick
  "c_click=synth 0.05 sine 2400 fade q 0.001 0.05 0.045 vol 0.7"
  # a discard: a tile knocked on the table
  "c_out=synth 0.14 pinknoise band 1100 500 fade q 0.001 0.14 0.13 norm -3"
  # the magic choice opens: a rising shimmer
  "magic=synth 0.8 sine 500-2000 tremolo 14 60 fade q 0.01 0.8 0.35 norm -4"
  # a magic reel stops
  "magic1=synth 0.3 pluck E6 fade q 0.002 0.3 0.1 norm -4")

# Tunes: "name=beats per minute|notes|notes", two voices of plucked notes mixed together, each
# note "pitch:beats" (pitch "r" is a rest). Both voices last the same number of beats. Every note
# fades in and out, so a tune starts and ends in silence and its loop has no click.
set(MJ_SOUND_TUNES
  # a hand won: an arpeggio up to a held chord
  "hit=300|C5:1 E5:1 G5:1 C6:6|C4:3 G4:6"
  # the ordinary table
  "m/game1=112|E5:1 G5:1 A5:1 G5:1 E5:2 D5:2 C5:1 D5:1 E5:1 G5:1 A5:2 r:2|A2:2 E3:2 A2:2 E3:2 F2:2 C3:2 G2:2 D3:2"
  # the big-slam table: faster and higher
  "m/bgame1=132|A5:1 C6:1 D6:1 E6:1 D6:1 C6:1 A5:2 G5:1 A5:1 C6:1 D6:1 E6:2 r:2|A2:1 A3:1 E3:1 A3:1 G2:1 G3:1 D3:1 G3:1 F2:1 F3:1 C3:1 F3:1 E2:1 E3:1 B2:1 E3:1"
  # the bet table
  "m/odds1=96|C5:2 D5:1 E5:1 G5:2 E5:2 D5:1 C5:1 A4:2 C5:4|C3:4 A2:4 F2:4 G2:4"
  # the big-slam bet table
  "m/bodds1=120|G5:1 A5:1 C6:2 A5:1 G5:1 E5:2 D5:1 E5:1 G5:1 A5:1 G5:4|C3:2 G3:2 A2:2 E3:2 F2:2 C3:2 G2:2 D3:2")

# The names of all clips, in the order above.
set(MJ_SOUND_NAMES "")
foreach(_mj_item IN LISTS MJ_SOUND_SPOKEN MJ_SOUND_EFFECTS MJ_SOUND_TUNES)
  string(FIND "${_mj_item}" "=" _mj_eq)
  string(SUBSTRING "${_mj_item}" 0 ${_mj_eq} _mj_name)
  list(APPEND MJ_SOUND_NAMES ${_mj_name})
endforeach()
