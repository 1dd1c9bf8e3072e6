#pragma once
// Headless level runs: a fixture bundle whose pages (dod://res/t/NAME) and
// files the test writes, run in the real zqx as a child process
// (`zqx --headless --bundle DIR --entry URL --frames N --audio none`, with
// `--input FILE` for scripted touches and keys). Level pages set their
// layer's "setUPF"(1), so each frame is one simulation step, and report
// with "DBOut"; the engine's lines arrive on standard error.
#include <string>
#include <vector>

#include "TempDir.h"
#include "ZQXChildRun.h"

class LevelRun {
public:
    TempDir dir;

    LevelRun();
    // A page that runs script once its body (filling the screen) stands;
    // its URL.
    std::string Page(const std::string& name, const std::string& script);
    // A file beside the pages; its URL.
    std::string File(const std::string& name, const std::string& bytes);
    // Runs url for frames frames; extra arguments follow.
    ZQXChildResult Run(const std::string& url, int frames, std::vector<std::string> extra = {});
    // The text of the lines of err that contain mark, from mark on, in order.
    static std::vector<std::string> Lines(const std::string& err, const std::string& mark);
    // The script that makes the page's 3D layer "layer" (one step per
    // frame) and its world "game" from desc (script text).
    static std::string WorldScript(const std::string& desc);
};
