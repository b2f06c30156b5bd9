old build script
