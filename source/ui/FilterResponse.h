#pragma once

namespace ostra::ui
{
// The drawn magnitude response, in dB, of filter type `type` (the flt_type choices:
// 0 LP 12 ... 7 Comb -) at `frequency` Hz, for a cutoff in Hz and a normalised
// resonance 0..1, clamped to -36..+18 dB. An analogue sketch of each type, close
// enough to show its shape; any type outside 0..7 is drawn as Comb +.
float filterResponseDb (int type, float frequency, float cutoff, float resonance);
}
