all: nosuch.c
