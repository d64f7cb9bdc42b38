#pragma once

#include "platform/TextCase.h"
