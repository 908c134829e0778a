#pragma once

// Bounds on the names and texts read from states, presets and packs. A name longer
// than this is cut when read, so a crafted file cannot make every later save carry
// megabytes of name. 256 characters hold any name the instrument writes: a preset or
// table name comes from a file name (at most 255 bytes), a pack name from its author.
constexpr int maxNameLength = 256;

// A pack's description is shown as a few lines of text.
constexpr int maxDescriptionLength = 2048;
