// The asset check's rules for the event language: every line of a week file or a tutorial is
// held to its command's arguments, the names the game resolves, and what a week may use by then.
#pragma once
#include <string>
#include <vector>

// Checks an event file ("events/eventsNN.dat", whose week decides what it may name) or a tutorial
// (tutorial true); "line N: why" for the first fault, "" when sound. The labels its "showmessage"
// lines use are collected.
std::string CheckEventScript(const std::string& name, const std::string& text, bool tutorial,
                             std::vector<std::string>* labels);
