#include "services/BehaviourDelegate.h"
