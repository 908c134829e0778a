#pragma once

#include "engine/fx/Chorus.h"
#include "engine/fx/Compressor.h"
#include "engine/fx/Crusher.h"
#include "engine/fx/Delay.h"
#include "engine/fx/Phaser.h"
#include "engine/fx/Reverb.h"
#include "engine/fx/Tape.h"

#include <tuple>

namespace ostra
{
// Effects that run one after the other. Each declares its Settings (the values it
// reads per block), isOn (its switch among them) and prepare, reset and process.
template <typename... Effects>
struct EffectList
{
    using Stages = std::tuple<Effects...>;

    // Every effect's values, each in the part its own header declares.
    struct Settings : Effects::Settings...
    {
    };
};

// The rack's effects in the order they process: the one place that lists them. A new
// effect is its own files, an entry here, its rows in the parameter table and its
// knobs on the Fx page.
using RackEffects = EffectList<Crusher, Phaser, Chorus, Delay, Reverb, Tape, Compressor>;
using RackSettings = RackEffects::Settings;
} // namespace ostra
