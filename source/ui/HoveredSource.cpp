/*
 * Storage for the process-wide hovered modulation source, which starts at 0 (none).
 */
#include "HoveredSource.h"

namespace ostra::ui
{
int hoveredSource = 0;
}
