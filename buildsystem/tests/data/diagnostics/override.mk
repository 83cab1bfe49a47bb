all:
	false
all:
	true
