#include "SynthPage.h"

namespace ostra::ui
{
SynthPage::SynthPage (OstraProcessor& p, RefreshRegistry& r, OstraEditor& e) : PageBase (p, r), editor (e) {}

SynthPage::~SynthPage() = default;
}
