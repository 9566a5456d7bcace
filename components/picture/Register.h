#pragma once
// The picture control's start-up: registers TZedaDBImage (and the table and windowing classes a
// form holding it needs) for stored form descriptions. Calling it again does nothing.
void RegisterPictureComponents();
