// What the parts of the harness tell one another.
#ifndef QUILLFEN_UI_HARNESS_PARTS_H
#define QUILLFEN_UI_HARNESS_PARTS_H

namespace harness {

// Points this module's import of GetOpenFileNameA at the recorder, once.
void recordOpenRequests();
// Forgets the last recorded request.
void forgetOpenRequest();

}  // namespace harness

#endif
