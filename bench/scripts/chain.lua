local nxt, val = {}, {}
local n = 20000
local j = 0
for i = 1, n - 1 do
  nxt[j] = (j + 7919) % n
  val[j] = (j * 31 + 7) % 1000
  j = (j + 7919) % n
end
nxt[j] = 0
val[j] = 1
local total = 0
local cur, prev
for round = 1, 10 do
  cur = round % n
  prev = -1
  local steps = 0
  while steps < n do
    total = (total + val[cur] + prev) % 1000000
    prev = cur
    cur = nxt[cur]
    steps = steps + 1
  end
end
print(total .. ' ' .. cur .. ' ' .. prev)
