#pragma once

namespace lumivo {

// What a control that an organisation's policy decides says about itself, to the eye in a small
// line under its label and to screen readers as its description.
inline constexpr const wchar_t* kManagedNote = L"Managed by your organization";

}  // namespace lumivo
