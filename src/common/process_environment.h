// The running process as the platform has it: its number and its
// environment variables. No toolkit code here.
#pragma once

#include <string>

// This process's number, for names no other running process makes.
unsigned long processNumber();

// Sets the environment variable name to value (UTF-8), or takes it away.
void setEnvironmentValue(const std::string& name, const std::string& value);
void clearEnvironmentValue(const std::string& name);
