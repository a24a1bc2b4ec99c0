#pragma once

// Names the application for the desktop: its name, "Lumiral", and the name of its menu entry
// (the entry's file name without ".desktop"), which a Wayland desktop receives as the windows'
// application id and uses to show them with the entry's name and icon.
void DefineIdentidade();
