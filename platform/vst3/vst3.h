// Every interface of the VST 3 layer in one include.
#pragma once

#include "platform/vst3/funknown.h"
#include "platform/vst3/ibstream.h"
#include "platform/vst3/ipluginbase.h"
#include "platform/vst3/iplugincompatibility.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/ivsteditcontroller.h"
#include "platform/vst3/ivstevents.h"
#include "platform/vst3/ivsthostapplication.h"
#include "platform/vst3/ivstmessage.h"
#include "platform/vst3/ivstmidimapping.h"
#include "platform/vst3/ivstparameterchanges.h"
#include "platform/vst3/ivstunits.h"
