#!/bin/sh
echo "greetings $1"
exit 7
