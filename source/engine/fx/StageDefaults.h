#pragma once

namespace ostra
{
// What the instrument hands the drive or the rack when it prepares them: the values
// their smoothers start from, and the guard that puts one of those defaults in place
// of a value that is not finite (from a crafted state or a broken modulation source),
// so no NaN can reach a smoother or a delay memory. Which of the values are numbers
// only the parameter table knows, so the guard comes from there too. Ranges are
// clamped by the stages themselves.
template <typename Settings>
struct StageDefaults
{
    Settings values {};
    void (*keepFinite) (Settings&) noexcept = nullptr;

    Settings finite (const Settings& s) const noexcept
    {
        Settings safe = s;
        if (keepFinite != nullptr)
            keepFinite (safe);
        return safe;
    }
};
} // namespace ostra
