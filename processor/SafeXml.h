#pragma once
// The safe reader of outside XML lives in the platform layer (the settings files use it too).
#include "platform/SafeXml.h"
