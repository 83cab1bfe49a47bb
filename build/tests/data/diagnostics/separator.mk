all:
  echo x
