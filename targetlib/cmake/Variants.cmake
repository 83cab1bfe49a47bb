# The LibExt variants of the target runtime libraries, then the compiler flags (comma-separated)
# of each. Names without _eabi are the legacy ABI (arm-unknown-elf): 8-byte arguments are only
# word aligned. The build tree's stand-in libraries (buildsystem/CMakeLists.txt) give way to these.
set(DRAVO_TARGETLIB_VARIANTS
  _v4t_a_le        -mcpu=arm7tdmi,-marm,-mthumb-interwork,-mabi=apcs-gnu,-mfloat-abi=soft
  _v4t_t_le        -mcpu=arm7tdmi,-mthumb,-mthumb-interwork,-mabi=apcs-gnu,-mfloat-abi=soft
  _v4t_a_le_eabi   -mcpu=arm7tdmi,-marm,-mthumb-interwork
  _v4t_t_le_eabi   -mcpu=arm7tdmi,-mthumb,-mthumb-interwork
  _v5te_t_le_eabi  -march=armv5te,-mthumb,-mthumb-interwork
  _v6m_t_le_eabi   -mcpu=cortex-m0,-mthumb
  _v7m_t_le_eabi   -mcpu=cortex-m3,-mthumb
  _v7em_fpv4_sp_d16_hard_t_le_eabi -mcpu=cortex-m4,-mthumb,-mfpu=fpv4-sp-d16,-mfloat-abi=hard)
