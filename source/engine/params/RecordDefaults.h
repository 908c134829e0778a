#pragma once

#include "engine/fx/StageDefaults.h"
#include "engine/params/EngineSettings.h"

namespace ostra
{
// The records' starting values, from the parameter table. The records' constructors
// are defined beside these: the table names the records' fields, so the records
// cannot read the table from their own unit.
// A record at every parameter's default, built once.
const FxSettings& defaultFxSettings();

// What the drive and the rack are handed when they are prepared: their values at the
// defaults, and the guard for the values of every block.
StageDefaults<DriveSettings> driveDefaults();
StageDefaults<RackSettings> rackDefaults();
} // namespace ostra
