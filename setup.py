"""`pip install --no-build-isolation .`: the Python module, built by CMake
(the same CMakeLists.txt as every other build, with only the core, the
study library and the module on), offline, with Debian's python3-setuptools
and python3-pybind11."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        import pybind11

        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake",
            "-S",
            str(ROOT),
            "-B",
            str(build),
            "-G",
            "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DPENDULUM_BUILD_GUI=OFF",
            "-DPENDULUM_BUILD_CLI=OFF",
            "-DPENDULUM_BUILD_TESTS=OFF",
            "-DPENDULUM_BUILD_BENCHMARKS=OFF",
            "-DPENDULUM_BUILD_PYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        ]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(
            [
                "cmake",
                "--build",
                str(build),
                "--target",
                "pendulum_python",
                "pendulum_python_stub",
                "-j",
                jobs,
            ],
            check=True,
        )
        package = build / "python" / "drivenpendulum"
        built = next(package.glob("_core*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        # What the build writes beside it: the interpreter it is for, and
        # the stub that type checkers read.
        for written in ("_build.py", "__init__.pyi"):
            shutil.copyfile(package / written, target.parent / written)


version = re.search(
    r"project\(pendulum VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text()
).group(1)

setup(
    name="drivenpendulum",
    version=version,
    description="The driven damped pendulum: its exact 80-bit run and studies, NumPy results",
    license="MIT",
    python_requires=">=3.9",
    install_requires=["numpy"],
    packages=["drivenpendulum"],
    package_dir={"": "python"},
    package_data={"drivenpendulum": ["py.typed", "_core.pyi", "_build.pyi"]},
    ext_modules=[CMakeExtension("drivenpendulum._core")],
    cmdclass={"build_ext": CMakeBuild},
    # Beside CMake's own build folders, which .gitignore leaves out.
    options={"build": {"build_base": "build-pip"}, "egg_info": {"egg_base": "build-pip"}},
    zip_safe=False,
)
