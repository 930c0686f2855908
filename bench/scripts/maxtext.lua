local function work(n, rounds)
  local t = {}
  for i = 0, n - 1 do
    t[i] = 100 + (i * 7919) % 900
  end
  local total = 0
  for round = 1, rounds do
    local best = t[round % n]
    local s = 0
    for j = 0, n - 1 do
      if t[j] > best then best = t[j] end
      s = s + best - t[j]
    end
    total = total + best * 2 - round + s % 1000
  end
  return total
end
print(work(4000, 8))
