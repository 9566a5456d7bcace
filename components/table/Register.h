#pragma once
// The table component's start-up: registers TZedaTable (and the database components it needs)
// for stored form descriptions. Programs call it once before loading forms; calling it again
// does nothing.

void RegisterTableComponents();
