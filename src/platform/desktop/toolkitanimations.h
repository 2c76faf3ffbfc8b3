#pragma once

namespace zoobrix {

// Where the program's windows are drawn in software (useSoftwareWindowDrawing), every frame draws the
// whole full-screen window again on the processor. The toolkit's own animations would ask for sixty such
// frames a second: the fading, blinking text cursor of a focused text field (the address box has the
// focus from the start, and a cursor blinks again for ten seconds after every key), and the theme's
// transitions between the looks of its controls (the whole window fades from its inactive look each time
// it becomes active). At the start those frames took a processor from the web engine's processes while
// they prepared the first page. Here the text cursor stays lit and a control changes its look at once.
//
// Called once the toolkit runs. Where a GPU renderer draws the windows (the user chose one), the toolkit's
// settings stay as they are.
void stopToolkitAnimations();

} // namespace zoobrix
