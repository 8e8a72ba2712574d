#pragma once

namespace kalvo {

// Makes the style hand out one icon per standard pixmap (the file dialogs' buttons, file and
// folder icons) for the rest of the run. Qt keeps every icon it draws in its pixmap cache under
// the icon's own identity, so a dialog made anew at each call, with icons made anew, grew the
// program by some 10 kB a showing; with the same icons the drawings already cached serve again.
// Call once, after the application object is made; the look does not change.
void shareStandardIcons();

}  // namespace kalvo
