	.syntax unified
	.thumb
	foo r0, r1
	.word 0x100000000
