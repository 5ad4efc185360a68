// Forwarding stubs of the routines translated code calls that are not
// translated yet, in address order (see forward.h). Remove a line when its
// routine lands.
#include "guest/forward.h"
#include "guest/routines.h"

GUEST_FORWARD(0064C2)
GUEST_FORWARD(01E764)
GUEST_FORWARD(01F618)
GUEST_FORWARD(01FD48)
GUEST_FORWARD(020A62)
GUEST_FORWARD(02147E)
GUEST_FORWARD(0234C6)
GUEST_FORWARD(023586)
GUEST_FORWARD(023BF2)
