// engine/audio: the backend-free audio model.
// Purpose: which clips play, when and how loud (sources on entities, delayed starts in game
// time, one global pause), handed to an AudioOutput the backend implements; RecordingAudio
// is the headless output that tests read.
// Dependencies: engine/scene, engine/time. Clip ids are names resolved by the backend.
// Limitations: no positional sound, mixing groups or fades; a clip's length is known only
// to the output, which reports when a one-shot voice has ended.
#pragma once

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio.h"
