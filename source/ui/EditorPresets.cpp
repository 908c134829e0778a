#include "OstraEditor.h"

// The preset menu, stepping and the save dialog are not built yet: the top bar's
// preset buttons and the arrow keys reach these and nothing happens.

void OstraEditor::stepPreset (int) {}

void OstraEditor::showPresetMenu() {}

void OstraEditor::showSavePresetDialog() {}
