// Placeholder translation unit for a game subsystem that has no sources yet.
