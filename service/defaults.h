// What front_paneld and front_ctl agree on without being told.
#pragma once

namespace paneld {

inline constexpr char kDefaultSocket[] = "/run/front_paneld.sock";
inline constexpr char kSocketVariable[] = "FRONT_PANEL_SOCKET";
inline constexpr char kVersion[] = "1.0.0";

}  // namespace paneld
