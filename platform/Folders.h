#pragma once
// The one place that asks the environment for the user's folders.
//   application data: $XDG_CONFIG_HOME, else $HOME/.config
//   documents:        the framework's user documents folder (XDG documents dir, else $HOME)
// Paths are UTF-8 with '/' as separator and never end in '/'.
#include <string>

namespace platform
{
/** Per-user application data folder; empty when neither XDG_CONFIG_HOME nor HOME is set. */
std::string appDataFolder();

/** Per-user documents folder; empty when it cannot be determined. */
std::string documentsFolder();
} // namespace platform
