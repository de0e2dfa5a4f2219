CLPv4
3
zzzzzzzzzzzzzzzz

