#pragma once

namespace ostra::ui
{
// The modulation source under the mouse (a source chip or a knob that stands for a
// source), 0 for none. One value for the whole process; message thread only. Knobs
// compare their routes with it on every refresh to light up what it modulates.
extern int hoveredSource;
}
