local colour, nb1, nb2, nb3 = {}, {}, {}, {}
local nv, k, count = 0, 0, 0
local function paint(v)
  if v > nv then
    count = count + 1
    return
  end
  for c = 1, k do
    if colour[nb1[v]] ~= c and colour[nb2[v]] ~= c and colour[nb3[v]] ~= c then
      colour[v] = c
      paint(v + 1)
      colour[v] = 0
    end
  end
end
local function work(rounds)
  nv = 14
  k = 4
  for v = 0, nv do
    colour[v] = 0
    nb1[v] = v - 1
    nb2[v] = 0
    if v > 3 then nb2[v] = v - 3 end
    nb3[v] = 0
    if v > 5 then nb3[v] = (v * 5) % (v - 2) + 1 end
  end
  nb1[0] = 0
  count = 0
  for round = 1, rounds do paint(1) end
  return count
end
print(work(2))
