/*
 * Prepare and process leave the stage's state and both channels unchanged.
 */
#include "DriveStage.h"

void DriveStage::prepare (double) {}
void DriveStage::process (float* const*, int, const FxSettings&) {}
