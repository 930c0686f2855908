local nxt, key = {}, {}
local total, count = 0, 0
for round = 1, 10 do
  local first = 0
  local free = 1
  for i = 1, 1200 do
    local k = (i * 7919 + round * 13) % 10007
    key[free] = k
    local p = 0
    local q = first
    while q ~= 0 and key[q] < k do
      p = q
      q = nxt[q]
    end
    nxt[free] = q
    if p == 0 then first = free else nxt[p] = free end
    free = free + 1
    if i % 4 == 0 then
      p = nxt[first]
      if p ~= 0 then nxt[first] = nxt[p] end
    end
  end
  count = 0
  local q = first
  while q ~= 0 do
    count = count + 1
    total = (total + key[q] * count) % 1000000
    q = nxt[q]
  end
end
print(total .. ' ' .. count)
