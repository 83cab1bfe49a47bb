# The LibExt variants of the target runtime libraries, then the compiler flags (comma-separated)
# of each: every variant a project can select for which the tool chain has a newlib multilib
# (little-endian; soft float, or the Cortex-M4's single-precision unit). Names without _eabi are
# those of the GCC target arm-unknown-elf; the compiler the ARM rules run for either target is
# the EABI one (it makes EABI objects whichever target is named), so both names hold the same
# EABI code: a library of another ABI could not be linked with the project's objects. The build
# tree's stand-in libraries (toolchain/CMakeLists.txt) give way to these.
set(DRAVO_TARGETLIB_VARIANTS
  _v4t_a_le        -mcpu=arm7tdmi,-marm,-mthumb-interwork
  _v4t_t_le        -mcpu=arm7tdmi,-mthumb,-mthumb-interwork
  _v4t_a_le_eabi   -mcpu=arm7tdmi,-marm,-mthumb-interwork
  _v4t_t_le_eabi   -mcpu=arm7tdmi,-mthumb,-mthumb-interwork
  _v5te_t_le       -march=armv5te,-mthumb,-mthumb-interwork
  _v5te_t_le_eabi  -march=armv5te,-mthumb,-mthumb-interwork
  _v6m_t_le        -mcpu=cortex-m0,-mthumb
  _v6m_t_le_eabi   -mcpu=cortex-m0,-mthumb
  _v7m_t_le        -mcpu=cortex-m3,-mthumb
  _v7m_t_le_eabi   -mcpu=cortex-m3,-mthumb
  _v7em_t_le       -mcpu=cortex-m4,-mthumb
  _v7em_t_le_eabi  -mcpu=cortex-m4,-mthumb
  _v7em_fpv4_sp_d16_hard_t_le      -mcpu=cortex-m4,-mthumb,-mfpu=fpv4-sp-d16,-mfloat-abi=hard
  _v7em_fpv4_sp_d16_hard_t_le_eabi -mcpu=cortex-m4,-mthumb,-mfpu=fpv4-sp-d16,-mfloat-abi=hard)
