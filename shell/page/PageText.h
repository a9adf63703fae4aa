#pragma once

// The page's one quoting helper lives with the page, below the shell, so
// that the browser layer's own statements use it too.
#include "platform/browser/PageText.h"
