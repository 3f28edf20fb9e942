#include "game/intro/Music.h"

#include "platform/engine/Description.h"

namespace game {

const engine::Description BGM_NORMAL::description{kTypeName, {
    engine::ClassField("play", &play),
    engine::ClassField("stop", &stop),
    engine::Field("audioData", &BGM_NORMAL::audioData),
}};

const engine::Description BGM_FEVER::description{kTypeName, {
    engine::ClassField("play", &play),
    engine::ClassField("stop", &stop),
    engine::Field("audioData", &BGM_FEVER::audioData),
}};

const engine::Description MagicSound::description{kTypeName, {
    engine::ClassField("play", &play),
    engine::Field("audioData", &MagicSound::audioData),
}};

}  // namespace game
