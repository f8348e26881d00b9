#pragma once

// Registers the built-in images (":/images/zavix.png", ":/images/app.png", ":/images/busy.png")
// and the platform setting file. The resources live in a static library, whose registration the
// linker would otherwise drop; call this once before the first window. Calling it again is harmless.
void initZavixResources();
