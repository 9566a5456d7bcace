#pragma once
// mdbtools' library, included the one way that compiles as C++: its header pulls <glib.h> in
// inside extern "C", where glib's C++ templates cannot live, so glib comes first.

#include <glib.h>

#include <mdbtools.h>
