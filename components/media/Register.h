#pragma once
// The media components' start-up: registers TZedaDBMediaPlayer and TZedaDBMediaPlayerPanel (and
// the table components they are used with) for stored form descriptions. Calling it again does
// nothing.

void RegisterMediaComponents();
