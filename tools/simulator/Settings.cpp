/*
 * Defines the settings' virtual destructor; the default values stand in the class.
 */
#include "tools/simulator/Settings.h"

namespace torvel {

Settings::~Settings() = default;

}  // namespace torvel
