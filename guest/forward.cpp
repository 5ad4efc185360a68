// Forwarding stubs of the routines translated code calls that are not
// translated yet, in address order (see forward.h). Remove a line when its
// routine lands.
#include "guest/forward.h"
#include "guest/routines.h"

