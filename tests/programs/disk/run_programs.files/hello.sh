#!/bin/sh
echo "hello from the current directory"
