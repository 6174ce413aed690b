# Written by CMake beside the compiled part: the interpreter it was built for.
PYTHON_VERSION: tuple[int, int]
PYTHON_EXECUTABLE: str
