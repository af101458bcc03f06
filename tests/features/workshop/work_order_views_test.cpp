#include "workshop_test.h"
